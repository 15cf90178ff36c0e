program P25;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
type
  TPoint = record
    X, Y: Double;
  end;
  TSegment = record
    A, B: TPoint;
  end;
var s: TSegment; len: Double;
begin
  s.A.X := 1; s.A.Y := 1;
  s.B.X := 4; s.B.Y := 5;
  len := Sqrt((s.B.X - s.A.X) * (s.B.X - s.A.X) + (s.B.Y - s.A.Y) * (s.B.Y - s.A.Y));
  WriteLn(FloatToStr(len));
end.
