* calculadora.cmd: faz uma conta de cada vez, como 12 + 5.
* Números inteiros de até quatro algarismos, com sinal de menos se quiser.
* Mostra LISTA, PALAVRA, CHAMA e RETORNA, REPETE e expressões.

lista [operacoes] cria
lista [operacoes] adiciona "+"
lista [operacoes] adiciona "-"
lista [operacoes] adiciona "*"
lista [operacoes] adiciona "/"
escreve "Calculadora. Digite uma conta com espaços, como 12 + 5."
escreve "As operações são + - * e /. Só Enter termina."

@conta
escreve "Conta:"
le $conta
se $conta = "" desvia @fim
seja $a palavra 1 $conta
seja $op palavra 2 $conta
seja $b palavra 3 $conta
seja $sobra palavra 4 $conta
seja $numero $a
chama @confere
se $ok = "sim"
  seja $numero $b
  chama @confere
fim se
se $ok = "não"
  escreve "Use números inteiros de até quatro algarismos, como 12 + 5."
  desvia @conta
fim se
se não $op em [operacoes]
  escreve "A operação é + - * ou /, entre espaços."
  desvia @conta
fim se
se $sobra <> ""
  escreve "Uma conta de cada vez, como 12 + 5."
  desvia @conta
fim se
se $op = "/"
  chama @divisao
  desvia @conta
fim se
se $op = "+" seja $r ($a+$b)
se $op = "-" seja $r ($a-$b)
se $op = "*" seja $r ($a*$b)
escreve $a" "$op" "$b" = "$r
desvia @conta

* A divisão é inteira: diz também o resto.
@divisao
seja d ($b+0)
se d = 0
  escreve "Não existe divisão por zero."
  retorna
fim se
seja $q ($a/$b)
seja $resto ($a-$q*$b)
escreve $a" / "$b" = "$q", resto "$resto
retorna

* Confere se $numero é um inteiro de 1 a 4 algarismos; $ok fica "sim" ou "não".
@confere
seja $ok "não"
seja $t $numero
seja n tamanho $t
se $t =* "-" copia $t $t 2 n
seja n tamanho $t
se n < 1 retorna
se n > 4 retorna
seja $ruins 0
repete i n
  copia c $t i i
  seja p pos c "0123456789"
  se p = 0 soma $ruins 1
fim repete
se $ruins = 0 seja $ok "sim"
retorna

@fim
lista [operacoes] apaga
escreve "Até a próxima conta!"
