type TPt = record X, Y: Integer; end;
var i, n: Integer; p: array of TPt;
begin SetArrayLength(p, 100);
for i := 1 to 50 do begin p[i mod 100].X := p[i mod 100].X + i mod 7; p[i mod 100].Y := i; end;
n := 0; for i := 0 to 99 do n := n + p[i].X + p[i].Y mod 10; WriteLn(IntToStr(n)); end.