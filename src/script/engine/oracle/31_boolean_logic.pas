program P31;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var a, b: Boolean; i, j: Integer;
begin
  for i := 0 to 1 do
    for j := 0 to 1 do
    begin
      a := i = 1; b := j = 1;
      if (a and b) or (not a and not b) then WriteLn(IntToStr(i) + IntToStr(j) + ' same')
      else if a xor b then WriteLn(IntToStr(i) + IntToStr(j) + ' differ');
    end;
end.
