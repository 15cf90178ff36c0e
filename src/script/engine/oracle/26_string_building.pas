program P26;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function Reverse(s: string): string;
var i: Integer;
begin
  Result := '';
  for i := Length(s) downto 1 do Result := Result + Copy(s, i, 1);
end;
function IsPalindrome(s: string): Boolean;
begin
  Result := Reverse(s) = s;
end;
begin
  WriteLn(Reverse('drawing'));
  if IsPalindrome('level') then WriteLn('level yes');
  if not IsPalindrome('lever') then WriteLn('lever no');
end.
