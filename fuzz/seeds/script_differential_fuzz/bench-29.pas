var i, n: Integer;
function Gcd(a, b: Integer): Integer; var t: Integer; begin while b <> 0 do begin t := a mod b; a := b; b := t; end; Result := a; end;
begin n := 0; for i := 1 to 50 div 4 do n := n + Gcd(i, 360); WriteLn(IntToStr(n)); end.