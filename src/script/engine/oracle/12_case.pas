program P12;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i: Integer; s: string;
begin
  s := '';
  for i := 0 to 6 do
    case i of
      0: s := s + 'zero ';
      1, 2: s := s + 'small ';
      3: s := s + 'three ';
    else
      s := s + 'many ';
    end;
  WriteLn(s);
end.
