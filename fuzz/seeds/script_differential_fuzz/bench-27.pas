var i: Integer; s: Double;
function Dist(x1, y1, x2, y2: Double): Double; var dx, dy: Double; begin dx := x2 - x1; dy := y2 - y1; Result := Sqrt(dx * dx + dy * dy); end;
begin s := 0; for i := 1 to 50 div 4 do s := s + Dist(i mod 10, 0, 3, i mod 13); WriteLn(IntToStr(Trunc(s))); end.