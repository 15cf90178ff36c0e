{ A gear-like star outline: a closed contour of 2 * teeth lines running
  between the tip circle (radius ro) and the root circle (radius ri)
  around (cx, cy), with the root circle's centre marked by a point. }
program StarGear;
const
  cx = 0.0;
  cy = 0.0;
  ro = 50.0;
  ri = 40.0;
  teeth = 12;
var
  i: integer;
  a, step, x1, y1, x2, y2: double;
begin
  step := 360.0 / (2 * teeth);
  for i := 0 to 2 * teeth - 1 do
  begin
    a := step * i;
    if i mod 2 = 0 then
    begin
      x1 := cx + ro * cos(a);
      y1 := cy + ro * sin(a);
      x2 := cx + ri * cos(a + step);
      y2 := cy + ri * sin(a + step);
    end
    else
    begin
      x1 := cx + ri * cos(a);
      y1 := cy + ri * sin(a);
      x2 := cx + ro * cos(a + step);
      y2 := cy + ro * sin(a + step);
    end;
    Line(x1, y1, x2, y2);
  end;
  Point(cx, cy);
end.
