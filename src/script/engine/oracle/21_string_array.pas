program P21;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var names: array of string; i: Integer; all: string;
begin
  SetArrayLength(names, 3);
  names[0] := 'alpha'; names[1] := 'beta'; names[2] := 'gamma';
  all := '';
  for i := 0 to 2 do all := all + UpperCase(Copy(names[i], 1, 1)) + Copy(names[i], 2, 10) + ';';
  WriteLn(all);
end.
