program P23;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
type
  TRect = record
    Left, Top, Right, Bottom: Integer;
  end;
function Area(r: TRect): Integer;
begin
  Result := (r.Right - r.Left) * (r.Bottom - r.Top);
end;
procedure Grow(var r: TRect; d: Integer);
begin
  r.Left := r.Left - d; r.Top := r.Top - d;
  r.Right := r.Right + d; r.Bottom := r.Bottom + d;
end;
var r: TRect;
begin
  r.Left := 0; r.Top := 0; r.Right := 4; r.Bottom := 3;
  WriteLn(IntToStr(Area(r)));
  Grow(r, 1);
  WriteLn(IntToStr(Area(r)) + ' ' + IntToStr(r.Left));
end.
