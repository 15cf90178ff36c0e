program P03;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i: Integer; x: Double;
begin
  i := 7;
  x := i / 2;
  WriteLn(FloatToStr(x));
  x := i * 0.5 + 1;
  WriteLn(FloatToStr(x));
  WriteLn(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Trunc(-2.7)));
  WriteLn(FloatToStr(Abs(-3.25)));
end.
