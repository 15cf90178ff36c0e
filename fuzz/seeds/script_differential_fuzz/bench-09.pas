var i: Integer; x: Double;
begin x := 0; for i := 1 to 50 do x := x * 0.5 + i / 4; WriteLn(IntToStr(Trunc(x))); end.