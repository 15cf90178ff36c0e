var i, n: Integer; t: string;
begin n := 0; t := 'abcde'; for i := 1 to 50 do if StrGet(t, i mod 5 + 1) = 'c' then n := n + 1; WriteLn(IntToStr(n)); end.