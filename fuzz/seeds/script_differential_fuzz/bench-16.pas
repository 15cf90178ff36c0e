var i, n: Integer; t: string;
begin n := 0; t := 'abcdef'; for i := 1 to 50 do n := n + Pos('d', t); WriteLn(IntToStr(n)); end.