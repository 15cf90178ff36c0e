program P02;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var x, y: Double;
begin
  x := 1.5; y := 0.25;
  WriteLn(FloatToStr(x + y));
  WriteLn(FloatToStr(x * y));
  WriteLn(FloatToStr(x / y));
  WriteLn(FloatToStr(x - 2 * y));
  x := 10; y := 4;
  WriteLn(FloatToStr(x / y));
  WriteLn(FloatToStr(Sqrt(x * 10 - 36)));
end.
