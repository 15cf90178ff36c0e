{ Bolt-hole circle: n holes of diameter d evenly spaced on a pitch circle
  of diameter pcd around (cx, cy), the first at angle a0 (degrees).
  The pitch circle is drawn in dash-dot, the holes solid, and a short
  centre cross marks every hole. }
program BoltCircle;
const
  cx = 0.0;
  cy = 0.0;
  pcd = 100.0;
  d = 10.0;
  n = 6;
  a0 = 0.0;
var
  i: integer;
  a, x, y, c: double;
begin
  LineType(3);
  Circle(cx, cy, pcd / 2);
  for i := 0 to n - 1 do
  begin
    a := a0 + 360.0 * i / n;
    x := cx + pcd / 2 * cos(a);
    y := cy + pcd / 2 * sin(a);
    LineType(3);
    c := d * 0.75;
    Line(x - c, y, x + c, y);
    Line(x, y - c, x, y + c);
    LineType(0);
    Circle(x, y, d / 2);
  end;
  LineType(0);
  Message('Bolt circle: ' + IntToStr(n) + ' holes');
end.
