var i, j, k: Integer; m: array of array of Integer;
begin SetArrayLength(m, 100); for i := 0 to 99 do SetArrayLength(m[i], 100);
for k := 1 to 50 div 10000 do for i := 1 to 99 do for j := 1 to 99 do m[i][j] := (m[i - 1][j] + m[i][j - 1] + k) mod 1000;
WriteLn(IntToStr(m[99][99] + m[50][60])); end.