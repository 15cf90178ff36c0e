var i, n: Integer;
begin n := 0; for i := 1 to 50 do case i mod 4 of 0: n := n + 1; 1: n := n + 2; else n := n - 1; end; WriteLn(IntToStr(n)); end.