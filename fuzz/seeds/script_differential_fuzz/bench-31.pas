var i, n: Integer; t: string;
begin n := 0; t := 'abcdef'; for i := 1 to 50 do n := (n + Trunc(Abs(i - 500000)) mod 9 + Length(t)) mod 1000003; WriteLn(IntToStr(n)); end.