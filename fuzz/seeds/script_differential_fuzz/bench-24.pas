var i, n: Integer;
procedure Bump(var x: Integer; k: Integer); begin x := x + k mod 5; end;
begin n := 0; for i := 1 to 50 do Bump(n, i); WriteLn(IntToStr(n)); end.