var i, n: Integer;
begin n := 0; for i := 1 to 50 do begin n := (n + i * 3 - 1) mod 1000003; end; WriteLn(IntToStr(n)); end.