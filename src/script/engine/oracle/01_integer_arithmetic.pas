program P01;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var a, b, c: Integer;
begin
  a := 17; b := 5;
  c := a + b * 2 - 3;
  WriteLn(IntToStr(c));
  WriteLn(IntToStr(a div b) + ' ' + IntToStr(a mod b));
  WriteLn(IntToStr(-a div b) + ' ' + IntToStr(-a mod b));
  WriteLn(IntToStr((a - b) * (a + b)));
  WriteLn(IntToStr(a * a * a - b * b));
end.
