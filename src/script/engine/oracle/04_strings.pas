program P04;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var s, t: string;
begin
  s := 'Hello';
  t := s + ', ' + 'world';
  WriteLn(t);
  WriteLn(IntToStr(Length(t)));
  WriteLn(Copy(t, 8, 5));
  WriteLn(IntToStr(Pos('world', t)));
  WriteLn(UpperCase(s) + LowerCase('ABC'));
  WriteLn(Trim('  padded  ') + '|');
end.
