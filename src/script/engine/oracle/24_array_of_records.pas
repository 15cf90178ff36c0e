program P24;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
type
  TItem = record
    Name: string;
    Price: Double;
    Count: Integer;
  end;
  TItems = array of TItem;
var items: TItems; i: Integer; total: Double;
begin
  SetArrayLength(items, 3);
  items[0].Name := 'bolt'; items[0].Price := 0.25; items[0].Count := 12;
  items[1].Name := 'nut'; items[1].Price := 0.5; items[1].Count := 8;
  items[2].Name := 'plate'; items[2].Price := 12.75; items[2].Count := 2;
  total := 0;
  for i := 0 to GetArrayLength(items) - 1 do
  begin
    total := total + items[i].Price * items[i].Count;
    WriteLn(items[i].Name + ' ' + IntToStr(items[i].Count));
  end;
  WriteLn(FloatToStr(total));
end.
