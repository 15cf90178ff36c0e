program P29;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function FirstMultiple(of_, limit: Integer): Integer;
var i: Integer;
begin
  Result := -1;
  for i := 1 to limit do
    if i mod of_ = 0 then
    begin
      Result := i;
      exit;
    end;
end;
begin
  WriteLn(IntToStr(FirstMultiple(7, 50)));
  WriteLn(IntToStr(FirstMultiple(70, 50)));
end.
