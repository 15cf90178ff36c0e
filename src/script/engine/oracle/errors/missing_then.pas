program E1;
{$mode delphi}{$H+}
var n: Integer;
begin
  n := 1;
  if n > 0 WriteLn('x');
end.
