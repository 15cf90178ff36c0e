var i: Integer; s: Double;
begin s := 0; for i := 1 to 50 do s := s + Sqrt(i) * 0.5; WriteLn(IntToStr(Trunc(s))); end.