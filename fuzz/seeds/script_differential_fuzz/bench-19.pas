var i, n: Integer; s: string;
begin n := 0; for i := 1 to 50 div 10 do begin s := 'k' + IntToStr(i) + '=v'; n := n + Pos('=', s) + Length(Copy(s, 2, 3)); end; WriteLn(IntToStr(n)); end.