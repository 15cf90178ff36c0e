var i, n: Integer;
begin n := 0; i := 1; repeat n := n + i mod 7; i := i + 1; until i > 50; WriteLn(IntToStr(n)); end.