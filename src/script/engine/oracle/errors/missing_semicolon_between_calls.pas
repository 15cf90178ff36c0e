program E2;
{$mode delphi}{$H+}
begin
  WriteLn('a')
  WriteLn('b');
end.
