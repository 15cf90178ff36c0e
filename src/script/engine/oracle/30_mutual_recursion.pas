program P30;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function IsOdd(n: Integer): Boolean; forward;
function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;
function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;
begin
  if IsEven(10) then WriteLn('10 even');
  if IsOdd(7) then WriteLn('7 odd');
end.
