type TRec = record Count, Other: Integer; end;
var i: Integer; r: TRec;
begin r.Count := 0; for i := 1 to 50 do r.Count := r.Count + i mod 3; WriteLn(IntToStr(r.Count)); end.