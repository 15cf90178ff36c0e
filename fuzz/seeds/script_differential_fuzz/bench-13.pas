var i, j, n: Integer;
begin n := 0; for i := 1 to 50 div 10 do for j := 1 to 10 do n := n + j mod 3; WriteLn(IntToStr(n)); end.