var i, j, t, x: Integer; go: Boolean; a: array of Integer;
begin SetArrayLength(a, 1500); x := 12345;
for i := 0 to 1499 do begin x := (x * 1103 + 12345) mod 65536; a[i] := x; end;
for i := 1 to 1499 do begin t := a[i]; j := i - 1; go := True; while go do if a[j] > t then begin a[j + 1] := a[j]; j := j - 1; go := j >= 0; end else go := False; a[j + 1] := t; end;
WriteLn(IntToStr(a[0] + a[750] * 3 + a[1499] * 7)); end.