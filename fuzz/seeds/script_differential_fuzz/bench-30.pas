var i, n: Integer;
procedure Add(k: Integer); begin n := n + k mod 3; end;
begin n := 0; for i := 1 to 50 do Add(i); WriteLn(IntToStr(n)); end.