program P05;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var s: string;
begin
  s := 'abcdefgh';
  Delete(s, 3, 2);
  WriteLn(s);
  Insert('XYZ', s, 2);
  WriteLn(s);
  WriteLn(IntToStr(Pos('Z', s)));
  WriteLn(Copy(s, 1, 3) + Copy(s, Length(s) - 1, 2));
end.
