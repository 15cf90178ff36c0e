program P06;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i: Integer; s: string;
begin
  s := '';
  for i := 1 to 10 do
    if i mod 3 = 0 then s := s + 'F'
    else if i mod 2 = 0 then s := s + 'e'
    else s := s + IntToStr(i);
  WriteLn(s);
end.
