var i, n: Integer;
begin n := 0; i := 1; while i <= 50 do begin n := n + i mod 7; i := i + 1; end; WriteLn(IntToStr(n)); end.