var i, j, n, m: Integer; p: array of Boolean;
begin m := 50 div 4; SetArrayLength(p, m + 1); for i := 2 to m do p[i] := True;
i := 2; while i * i <= m do begin if p[i] then begin j := i * i; while j <= m do begin p[j] := False; j := j + i; end; end; i := i + 1; end;
n := 0; for i := 2 to m do if p[i] then n := n + 1; WriteLn(IntToStr(n)); end.