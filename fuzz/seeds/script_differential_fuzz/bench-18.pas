var i, j, k: Integer; s: Double; a: array of Double;
begin SetArrayLength(a, 10000);
for k := 1 to 50 div 10000 do for i := 0 to 99 do for j := 0 to 99 do a[i * 100 + j] := a[i * 100 + j] + i * 0.5 + j;
s := 0; for i := 0 to 9999 do s := s + a[i]; WriteLn(IntToStr(Trunc(s))); end.