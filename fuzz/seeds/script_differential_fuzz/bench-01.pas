var i: Integer; s: string;
begin s := ''; for i := 1 to 50 do s := s + 'x'; WriteLn(IntToStr(Length(s))); end.