{ Hole list as NC text: every circle of the current page and layer is a
  hole; ScanHole orders them by diameter and by the shortest way, and the
  editor tab gets one drilling cycle per diameter with one block per hole. }
program HoleList;
var
  i, n: integer;
  x, y, r, lastR: double;
begin
  n := ScanHole(0);
  InitEditor('HOLELIST.NC');
  Writeln('%');
  Writeln('O0001');
  Writeln('(HOLES ' + IntToStr(n) + ')');
  Writeln('G90 G54 G00 X0.0 Y0.0');
  lastR := -1;
  for i := 0 to n - 1 do
  begin
    HoleInfo(i, x, y, r);
    if r <> lastR then
    begin
      if lastR > 0 then
        Writeln('G80');
      Writeln(NcTag('(DIA ', r * 2) + ')');
      Writeln('G98 G81 ' + NcTag('X', x) + ' ' + NcTag('Y', y) + ' Z-5.0 R2.0 F100');
      lastR := r;
    end
    else
      Writeln(NcTag('X', x) + ' ' + NcTag('Y', y));
  end;
  if n > 0 then
    Writeln('G80');
  Writeln('M30');
  Writeln('%');
end.
