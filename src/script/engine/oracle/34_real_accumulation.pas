program P34;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i: Integer; sum, x: Double;
begin
  sum := 0;
  for i := 1 to 8 do
  begin
    x := i;
    sum := sum + 1 / (x * 2);
  end;
  WriteLn(FloatToStr(sum));
  WriteLn(FloatToStr(sum * 1000));
  WriteLn(IntToStr(Trunc(sum * 1000)));
end.
