var i, n: Integer;
function F(k: Integer): Integer; begin Result := k mod 7; end;
begin n := 0; for i := 1 to 50 do n := n + F(i); WriteLn(IntToStr(n)); end.