var i, j, n: Integer; s: string;
begin s := ''; for i := 1 to 1000 do s := s + Chr(97 + i mod 7); n := 0;
for i := 1 to 50 div 1000 do for j := 1 to Length(s) do if Ord(StrGet(s, j)) = 97 then n := n + 1 else n := n + Ord(StrGet(s, j)) mod 3; WriteLn(IntToStr(n)); end.