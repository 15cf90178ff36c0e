program E4;
{$mode delphi}{$H+}
var n: Integer;
begin
  for n := 1 to 2 WriteLn('x');
end.
