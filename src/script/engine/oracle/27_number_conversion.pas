program P27;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i: Integer; x: Double; s: string;
begin
  i := StrToInt('1234') + 1;
  WriteLn(IntToStr(i));
  x := StrToFloat('2.5') * 4;
  WriteLn(FloatToStr(x));
  s := IntToStr(-42) + '/' + FloatToStr(0.125);
  WriteLn(s);
  WriteLn(IntToStr(Ord('A')) + Chr(66));
end.
