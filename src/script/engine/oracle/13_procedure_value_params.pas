program P13;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
procedure Show(a: Integer; s: string);
begin
  a := a * 2;
  s := s + '!';
  WriteLn(s + IntToStr(a));
end;
var x: Integer; t: string;
begin
  x := 21; t := 'v';
  Show(x, t);
  WriteLn(t + IntToStr(x));
end.
