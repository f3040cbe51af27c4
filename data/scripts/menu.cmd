* menu.cmd: um menu escolhido com as setas e Enter; Esc sai.
* Mostra MENU, TELA LIMPA, SEJA com HORA, DATA, DIA e RAND, RANDOMIZA e CHAMA.

* Sem RANDOMIZA, a moeda daria sempre a mesma sequência.
randomiza
@menu
tela limpa
escreve "Menu. Setas para cima e para baixo, Enter escolhe, Esc sai."
menu cria 1 3 40 6
menu adiciona "Que horas são"
menu adiciona "Que dia é hoje"
menu adiciona "Cara ou coroa"
menu adiciona "Sair"
menu executa $opcao $tecla $texto
menu termina
tela @1,8
se $tecla = "#27" desvia @sair
se $tecla <> "#13" desvia @menu
se $opcao = 4 desvia @sair
se $opcao = 1 chama @hora
se $opcao = 2 chama @data
se $opcao = 3 chama @moeda
escreve "Aperte uma tecla para voltar ao menu."
le $k &
desvia @menu

@hora
seja $agora hora
copia $hm $agora 1 5
escreve "São "$hm"."
retorna

@data
seja $hoje data
seja $dia dia
escreve "Hoje é "$dia", "$hoje"."
retorna

@moeda
seja m rand 2
se m = 0 escreve "Deu cara."
se m = 1 escreve "Deu coroa."
retorna

@sair
escreve "Até logo!"
