program P33;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var counter: Integer; log: string;
procedure Tick(step: Integer);
begin
  counter := counter + step;
  log := log + IntToStr(counter) + ',';
end;
var i: Integer;
begin
  counter := 0; log := '';
  for i := 1 to 5 do Tick(i);
  WriteLn(log);
end.
