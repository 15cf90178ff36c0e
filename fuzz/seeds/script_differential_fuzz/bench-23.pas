var i, n: Integer;
begin n := 0; for i := 1 to 50 do if (i mod 3 = 0) and (i mod 5 <> 0) then n := n + 1 else if (i mod 7 = 0) or (i mod 11 = 0) then n := n + 2; WriteLn(IntToStr(n)); end.