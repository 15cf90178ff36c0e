var i, j, k: Integer; s: Double; a: array of array of Double;
begin SetArrayLength(a, 100); for i := 0 to 99 do SetArrayLength(a[i], 100);
for k := 1 to 50 div 10000 do for i := 0 to 99 do for j := 0 to 99 do a[i][j] := a[i][j] + i * 0.5 + j;
s := 0; for i := 0 to 99 do for j := 0 to 99 do s := s + a[i][j]; WriteLn(IntToStr(Trunc(s))); end.