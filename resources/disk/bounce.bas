10 print"{clr}":x=1:y=1:dx=1:dy=1
20 poke1024+y*40+x,32:x=x+dx:y=y+dy
30 ifx<1orx>38thendx=-dx
40 ify<1ory>23thendy=-dy
50 poke1024+y*40+x,81:poke55296+y*40+x,7
60 t=t+1:ift<2000then20
