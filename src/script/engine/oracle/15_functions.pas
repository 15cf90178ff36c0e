program P15;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function Square(n: Integer): Integer;
begin
  Result := n * n;
end;
function Hyp(a, b: Double): Double;
begin
  Result := Sqrt(a * a + b * b);
end;
begin
  WriteLn(IntToStr(Square(12)));
  WriteLn(FloatToStr(Hyp(3, 4)));
  WriteLn(IntToStr(Square(Square(3))));
end.
