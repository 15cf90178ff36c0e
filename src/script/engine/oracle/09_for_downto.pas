program P09;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i: Integer; s: string;
begin
  s := '';
  for i := 10 downto 1 do s := s + IntToStr(i) + ' ';
  WriteLn(s);
  s := '';
  for i := 1 to 5 do s := s + Copy('abcde', i, 1) + Copy('abcde', 6 - i, 1);
  WriteLn(s);
end.
