program P22;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
type
  TPoint = record
    X, Y: Integer;
  end;
var p, q: TPoint;
begin
  p.X := 3; p.Y := 4;
  q := p;
  q.X := 10;
  WriteLn(IntToStr(p.X) + ',' + IntToStr(p.Y) + ' ' + IntToStr(q.X) + ',' + IntToStr(q.Y));
end.
